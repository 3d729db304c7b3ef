/*
 * Defines the conversion table, its pairs taken from the included data.
 */
#include "gxo/GxoSjisTable.h"

const GxoSjisPair GxoSjisUcs2Table[kGxoSjisPairCount + 1] = {
#include "gxo/GxoSjisTable.inc"
};
