/*
 * Fixes the program kind as browser for code reading gxoProgramKind.
 */
#include "gxo/GxoVariant.h"

const GxoProgramKind gxoProgramKind = GXO_PROGRAM_BROWSER;
