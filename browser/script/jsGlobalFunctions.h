// The functions of the global object: eval, parseInt, parseFloat, isNaN, isFinite, escape,
// unescape and the four URI coding functions.
//
// The URI decoders and encoders leave a URIError whose message is the input text pending when the
// text is not well formed (a lone surrogate to encode, a broken escape or UTF-8 sequence to decode).
#pragma once

#include "browser/script/jsHost.h"

// Installs the functions on the global object (not enumerable); 0 when out of memory.
int js_initGlobalFunctions(js_Context* cx, js_Object* global);

js_Value js_globalEval(js_Context* cx, const js_CallRecord* call);
js_Value js_parseInt(js_Context* cx, const js_CallRecord* call);
js_Value js_parseFloat(js_Context* cx, const js_CallRecord* call);
js_Value js_isNaN(js_Context* cx, const js_CallRecord* call);
js_Value js_isFinite(js_Context* cx, const js_CallRecord* call);
js_Value js_escape(js_Context* cx, const js_CallRecord* call);
js_Value js_unescape(js_Context* cx, const js_CallRecord* call);
js_Value js_decodeURI(js_Context* cx, const js_CallRecord* call);
js_Value js_decodeURIComponent(js_Context* cx, const js_CallRecord* call);
js_Value js_encodeURI(js_Context* cx, const js_CallRecord* call);
js_Value js_encodeURIComponent(js_Context* cx, const js_CallRecord* call);
