// The JIS code tables of the character-set conversion, generated once by
// tools/charsettables/make_charset_tables.py from Debian's charmaps (see there) and committed.
#include "browser/host/base/ChrConvert.h"

#include "browser/host/base/ChrTables.inc"
