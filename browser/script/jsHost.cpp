// Method tables, host classes and user objects.
#include "browser/script/jsHost.h"

#include "browser/script/jsInterp.h"

#include "browser/script/jsError.h"
#include "browser/script/jsGlobal.h"
#include "browser/script/jsString.h"

namespace {

// Connects native host objects to the script engine. js_initHostClass builds a prototype from a
// host class's tables and binds its constructor; js_newHostObject makes instances that take the
// host class from that prototype. Each user object holds a host class and a private pointer, and
// the class hooks at the end pass both to the host's own hooks when a property is read or written
// and when the object is marked or finalised. Host properties are recognised by a flag and an id
// in the property entry. The remaining functions let host code reach properties and call handlers.
js_UserObject* UserOf(js_Value v) {
  if (!js_isObject(v) || js_classOf(js_objectOf(v)) != &js_userClass) return nullptr;
  return reinterpret_cast<js_UserObject*>(js_objectOf(v));
}

// The private pointer starts as NULL and stays so until js_setPrivate is called, so the hooks of a
// host class must accept NULL.
js_UserObject* NewUser(js_Context* cx, js_Object* proto, const js_HostClass* hostClass) {
  auto* u = static_cast<js_UserObject*>(js_allocCell(cx, JS_CLASS_USER));
  if (!u) return nullptr;
  js_initObject(&u->header, JS_ATOM_Object, proto);
  u->hostClass = hostClass;
  u->priv = nullptr;
  return u;
}

// A native named name on obj with the flags; 0 when out of memory. The name stays rooted meanwhile.
int DefineNative(js_Context* cx, js_Object* obj, const char* name, js_Native native, int argCount, int ctor, int flags,
                 js_NativeFunction** made = nullptr) {
  js_RootGuard guard(cx);
  js_Value atom = js_atomizeName(cx, name);
  if (!js_isString(atom) || !guard.push(atom)) return 0;
  // A missing native is replaced by js_nullHook, so a host class without a construct function
  // still gets a callable constructor.
  js_NativeFunction* f = js_newNativeFunction(cx, atom, native ? native : js_nullHook, argCount, ctor);
  if (!f) return 0;
  js_defineProperty(obj, atom, js_objectValue(&f->header), flags);
  if (made) *made = f;
  return 1;
}

}  // namespace

// UserOf compares against the address of this table to tell user objects from others, so it must
// stay the one table they use.
const js_Class js_userClass = {
    "user", JS_CLASS_USER, js_userMark, js_userFinalize, js_userGetProperty, js_userSetProperty, nullptr, nullptr};

void js_defineMethods(js_Context* cx, js_Object* obj, const js_MethodSpec* table, int count) {
  if (!obj || !table) return;
  // The table ends at count or at the first row without a name, whichever comes first.
  for (int i = 0; i < count && table[i].name; ++i) {
    // Stops at the first failure, leaving the earlier methods in place; the caller gets no return
    // value to tell it so.
    if (!DefineNative(cx, obj, table[i].name, table[i].native, table[i].argCount, 0, JS_PROP_DONTENUM)) return;
  }
}

js_Object* js_initHostClass(js_Context* cx, const js_HostClass* hostClass) {
  if (!cx || !hostClass || !hostClass->name) return nullptr;
  js_RootGuard guard(cx);
  // The prototype is itself a user object of the class. That is how js_newHostObject finds the
  // host class, and it means the hooks can run on the prototype with its NULL private pointer.
  js_UserObject* proto = NewUser(cx, js_standardPrototype(JS_ATOM_Object), hostClass);
  if (!proto || !guard.push(js_objectValue(&proto->header))) return nullptr;
  js_Object* p = &proto->header;
  for (const js_HostPropertySpec* row = hostClass->properties; row && row->name; ++row) {
    // The undefined value is only a placeholder: the host flag and the row's id make
    // js_userGetProperty ask the host for the real one.
    js_defineNamed(cx, p, row->name, JS_UNDEFINED, row->flags | JS_PROP_HOST, row->id);
  }
  for (const js_MethodSpec* row = hostClass->methods; row && row->name; ++row) {
    // With flags of 0 these methods are enumerable, unlike those installed by js_defineMethods.
    DefineNative(cx, p, row->name, row->native, row->argCount, 0, 0);
  }
  if (js_isObject(cx->global)) {
    js_NativeFunction* ctor = nullptr;
    if (DefineNative(cx, js_objectOf(cx->global), hostClass->name, hostClass->construct, 0, 1, 0, &ctor)) {
      // The prototype is kept in the constructor's value field; no "prototype" property is defined
      // here. If the constructor can't be made, the prototype is still returned.
      ctor->header.value = js_objectValue(p);
    }
  }
  return p;
}

js_Object* js_newHostObject(js_Context* cx, js_Object* proto) {
  // Only the given prototype itself is examined, not its chain. With a plain object or NULL the
  // new object has no host class and behaves as an ordinary one.
  js_UserObject* owner = proto ? UserOf(js_objectValue(proto)) : nullptr;
  js_UserObject* u = NewUser(cx, proto, owner ? owner->hostClass : nullptr);
  return u ? &u->header : nullptr;
}

void js_setPrivate(js_Value v, void* priv) {
  // Values that are not user objects are silently ignored.
  if (js_UserObject* u = UserOf(v)) u->priv = priv;
}

void* js_getPrivate(js_Value v) {
  js_UserObject* u = UserOf(v);
  return u ? u->priv : nullptr;
}

int js_isInstance(js_Value v, js_Object* proto) {
  if (!js_isObject(v) || !proto) return 0;
  // Starts at the object itself, so a prototype counts as an instance of its own class, unlike in
  // js_isPrototypeOf.
  for (js_Object* o = js_objectOf(v); o; o = js_protoOf(o)) {
    if (o == proto) return 1;
  }
  return 0;
}

js_Object* js_getPrototype(js_Object* obj) { return obj ? js_protoOf(obj) : nullptr; }

js_Value js_getNamedProperty(js_Context* cx, js_Object* obj, const char* name) {
  if (!obj) return JS_NOVALUE;
  js_Value key = js_atomizeName(cx, name);
  if (key == JS_UNDEFINED) return JS_NOVALUE;
  return js_getProperty(cx, js_objectValue(obj), key);
}

js_Value js_getStringProperty(js_Context* cx, js_Object* obj, js_Value name) {
  if (!obj || !js_isString(name)) return JS_NOVALUE;
  js_Value key = js_atomize(name);
  if (key == JS_UNDEFINED) return JS_NOVALUE;
  return js_getProperty(cx, js_objectValue(obj), key);
}

int js_setNamedProperty(js_Context* cx, js_Object* obj, const char* name, js_Value value) {
  if (!obj) return 0;
  js_RootGuard guard(cx);
  // Keeps the value rooted while the name is turned into an atom, which may allocate.
  guard.push(value);
  js_Value key = js_atomizeName(cx, name);
  if (key == JS_UNDEFINED) return 0;
  return js_putProperty(cx, js_objectValue(obj), key, value);
}

int js_setStringProperty(js_Context* cx, js_Object* obj, js_Value name, js_Value value) {
  if (!obj || !js_isString(name)) return 0;
  js_Value key = js_atomize(name);
  if (key == JS_UNDEFINED) return 0;
  return js_putProperty(cx, js_objectValue(obj), key, value);
}

void js_defineNamedProperty(js_Context* cx, js_Object* obj, const char* name, js_Value value, int flags) {
  if (obj) js_defineNamed(cx, obj, name, value, flags, 0);
}

js_Value js_callHandler(js_Context* cx, js_Value handler, int count, const js_Value* args, js_Value thisv) {
  // The arguments are copied into an array that argv holds until release() passes it on to the
  // call, so the return after a failed compile needs no clean-up of its own.
  js_HeldValues argv(count > 0 && args ? js_newValueArray(count, JS_UNDEFINED) : nullptr);
  for (int i = 0; argv.get() && i < count; ++i) js_valueArrayData(argv.get())[i] = args[i];
  if (!js_isString(handler)) {
    js_Value result = js_callFunction(cx, handler, argv.release(), thisv, 0);
    // Callers get undefined in place of the internal marker for no value.
    return result == JS_NOVALUE ? JS_UNDEFINED : result;
  }
  // handler text: the body of a function without parameters
  const js_String* s = js_stringOf(handler);
  js_UnitSource source{js_stringChars(s), js_stringChars(s) + s->length};
  js_Function* fn = js_compileText(cx, js_newReader(js_readUtf16Unit, &source, JS_ENC_UNITS), 1);
  if (!fn) return JS_UNDEFINED;
  js_RootGuard guard(cx);
  const js_Value fv = js_objectValue(&fn->header);
  // The freshly compiled function has no other holder, so it is rooted for the length of the call.
  guard.push(fv);
  return js_callFunction(cx, fv, argv.release(), thisv, 1);
}

int js_hostPropertyId(js_Object* obj, js_Value key) {
  for (js_Object* o = obj; o; o = js_protoOf(o)) {
    js_Property* e = js_findOwnEntry(o, key);
    // The nearest entry decides: an ordinary property on the instance hides a host property of the
    // same name on the prototype and gives -1.
    if (e) return (e->flags & JS_PROP_HOST) ? e->slot : -1;
  }
  return -1;
}

// The host hook is asked first, even when the id comes from an entry on a prototype. JS_NOVALUE
// means it declines, and the object's own table then answers.
js_Value js_userGetProperty(js_Context* cx, js_Object* obj, js_Value key) {
  auto* u = reinterpret_cast<js_UserObject*>(obj);
  if (u->hostClass && u->hostClass->getProperty) {
    int id = js_hostPropertyId(obj, key);
    if (id >= 0) {
      js_Value v = u->hostClass->getProperty(cx, obj, u->priv, id);
      if (v != JS_NOVALUE) return v;
    }
  }
  return js_getOwnProperty(obj, key);
}

void js_userSetProperty(js_Context* cx, js_Object* obj, js_Value key, js_Value value) {
  auto* u = reinterpret_cast<js_UserObject*>(obj);
  const int id = js_hostPropertyId(obj, key);
  // A non-zero result means the host has taken the value, so nothing is stored in the table.
  if (id >= 0 && u->hostClass && u->hostClass->setProperty && u->hostClass->setProperty(cx, obj, u->priv, id, value)) {
    return;
  }
  js_Property* e = js_findOwnEntry(obj, key);
  if (e) {
    e->value = value;
    return;
  }
  if (!js_defineOrRaise(cx, obj, key, value, 0)) return;
  // The entry is looked up again because it has only just been created. A non-negative id here
  // came from a prototype, since an own entry would have returned above.
  e = js_findOwnEntry(obj, key);
  // a declined host property stays one on the instance, so later reads still ask the hook first
  if (id >= 0) {
    e->flags = JS_PROP_HOST;
    e->slot = static_cast<uint16_t>(id);
  }
}

void js_userMark(void* cell) {
  // The ordinary object parts are marked first; the host's hook then marks what only its private
  // data refers to.
  js_objectMark(cell);
  auto* u = static_cast<js_UserObject*>(cell);
  if (u->hostClass && u->hostClass->mark) u->hostClass->mark(&u->header, u->priv);
}

void js_userFinalize(void* cell) {
  auto* u = static_cast<js_UserObject*>(cell);
  // The host's hook runs before js_objectFinalize, while the object is still whole.
  if (u->hostClass && u->hostClass->finalize) u->hostClass->finalize(&u->header, u->priv);
  u->priv = nullptr;
  js_objectFinalize(cell);
}
