// A document's character set, chosen once at its first data, and the preparation of each arriving
// piece: where it can be cut safely, and its decoding to UTF-16 for the tokenizer.
#pragma once

#include <cstdint>

struct ps_ParserContext;

// Sets the context's document code (a chr_DocCode) from the chr_Code that applies and the first data.
void html_selectCharset(ps_ParserContext* ctx, const uint8_t* data, uint32_t count, int chrCode);
// The chr_DocCode a META http-equiv element of the bytes declares; -1 when none does.
int meta_prescan(const uint8_t* bytes, uint32_t count);
// The chr_DocCode of the text inside one META tag (after "meta "); -1 when it declares none.
int meta_charsetOf(const uint8_t* text, uint32_t count);
// The number of leading bytes to decode now: up to and including the last ">" that cannot be part of
// a character; 0 when there is none.
uint32_t html_parseableLength(const ps_ParserContext* ctx, const uint8_t* bytes, uint32_t count, int docCode);
// Decodes into out (room for count units always suffices); the unit count.
uint32_t html_decode(uint16_t* out, const uint8_t* bytes, uint32_t count, int docCode);
// A new NUL-terminated UTF-16 text of the UTF-8 bytes (free it with E_free) and its length; none when
// memory ran out.
uint16_t* html_utf8ToString(const uint8_t* bytes, uint32_t count, uint32_t* length);
