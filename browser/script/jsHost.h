// Method tables, host classes and user objects: how the engine's built-ins install their natives in
// bulk, and how the window and document bindings declare classes of their own.
//
// A host class is one static record: its name (the constructor's name on the global object), a table
// of properties with small integer ids, a table of methods and four hooks (get and set by id, mark and
// finalize of the private data). Its instances are "user" cells that carry the class and a private
// pointer the engine never interprets.
#pragma once

#include <cstdint>

#include "browser/script/jsNative.h"

// A row of a method table: counted tables for the core classes, NULL-name-terminated for hosts.
struct js_MethodSpec {
  const char* name;
  js_Native native;
  int argCount;  // 0-7
};

// A row of a host property table (ends with a NULL name). flags: JS_PROP_READONLY or
// JS_PROP_PERMANENT (a writable property).
struct js_HostPropertySpec {
  const char* name;
  uint8_t id;
  uint8_t flags;
};

struct js_HostClass {
  const char* name;
  const js_HostPropertySpec* properties;
  const js_MethodSpec* methods;  // may be a table whose first row has a NULL name
  js_Native construct;           // run when the class name is called; NULL: returns undefined
  // JS_NOVALUE declines: the ordinary property (or the prototype chain) answers.
  js_Value (*getProperty)(js_Context* cx, js_Object* obj, void* priv, int id);
  // Nonzero when it handled the assignment.
  int (*setProperty)(js_Context* cx, js_Object* obj, void* priv, int id, js_Value value);
  void (*mark)(js_Object* obj, void* priv);      // marks the script values the private data holds
  void (*finalize)(js_Object* obj, void* priv);  // releases the private data
};

// A user cell: the object header (kind 9 "Object"), the host class and the private pointer.
struct js_UserObject {
  js_Object header;
  const js_HostClass* hostClass;
  void* priv;  // NULL until the binding sets it
};

extern const js_Class js_userClass;

// For each row in order (count rows, or up to a NULL name): a native named by the row with its
// argument count, set on the object as a non-enumerable property.
void js_defineMethods(js_Context* cx, js_Object* obj, const js_MethodSpec* table, int count);

// The prototype of the host class, made and bound: host properties (flagged 0x10 with their ids) and
// methods on a user object, and a constructor of the class's name on the context's global object.
// NULL when out of memory.
js_Object* js_initHostClass(js_Context* cx, const js_HostClass* hostClass);
// A new instance: a user object with the prototype's host class; NULL when out of memory.
js_Object* js_newHostObject(js_Context* cx, js_Object* proto);
// Stores the pointer when the value is a user object; ignored otherwise.
void js_setPrivate(js_Value v, void* priv);
// The private pointer of a user object; NULL for any other value.
void* js_getPrivate(js_Value v);
// 1 when v is an object and proto is v or on its prototype chain.
int js_isInstance(js_Value v, js_Object* proto);
js_Object* js_getPrototype(js_Object* obj);

// Ordinary property reads and assignments by name (the result JS_NOVALUE when absent).
js_Value js_getNamedProperty(js_Context* cx, js_Object* obj, const char* name);
js_Value js_getStringProperty(js_Context* cx, js_Object* obj, js_Value name);
int js_setNamedProperty(js_Context* cx, js_Object* obj, const char* name, js_Value value);
int js_setStringProperty(js_Context* cx, js_Object* obj, js_Value name, js_Value value);
// Creates or overwrites the own property, without hooks or checks.
void js_defineNamedProperty(js_Context* cx, js_Object* obj, const char* name, js_Value value, int flags);

// Calls an event or timer handler with count arguments and this. A handler that is a string is the text
// of a function body without parameters, compiled and called; a value that cannot be called gives
// undefined.
js_Value js_callHandler(js_Context* cx, js_Value handler, int count, const js_Value* args, js_Value thisv);

// The host id of the key: at the first object along the chain with an own entry for it, the entry's
// id when it is a host property, else -1; -1 when none has an entry.
int js_hostPropertyId(js_Object* obj, js_Value key);

// The user class hooks.
js_Value js_userGetProperty(js_Context* cx, js_Object* obj, js_Value key);
void js_userSetProperty(js_Context* cx, js_Object* obj, js_Value key, js_Value value);
void js_userMark(void* cell);
void js_userFinalize(void* cell);
