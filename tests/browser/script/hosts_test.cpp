// Native functions, method tables, the global environment with the Object built-ins, and a toy host
// class declared the way the window and document bindings declare theirs.
#include <gtest/gtest.h>

#include <string>

#include "browser/script/ScriptFixture.h"
#include "browser/script/jsConvert.h"
#include "browser/script/jsGlobal.h"
#include "browser/script/jsHost.h"
#include "browser/script/jsNumber.h"

namespace {

using quj_test::ScriptEngineTest;

// What the last call of Record saw.
js_CallRecord gSeen;
js_Value Record(js_Context*, const js_CallRecord* call) {
  gSeen = *call;
  return js_makeInt(call->argc);
}
// Collects, then answers the text of its first argument joined to itself.
js_Value CollectThenJoin(js_Context* cx, const js_CallRecord* call) {
  js_gc();
  return js_concat(cx, call->args[0], call->args[0]);
}

// The toy host class: a counter with a read-only "size" (id 1), a writable "count" (id 2) whose hook
// declines odd values, a "note" (id 3) the hooks leave alone, and a method "bump".
struct Counter {
  int count = 0;
  js_Value label = JS_UNDEFINED;  // a script value the private data holds
};
int gFinalized = 0;

js_Value CounterGet(js_Context*, js_Object*, void* priv, int id) {
  auto* c = static_cast<Counter*>(priv);
  if (!c) return JS_NOVALUE;
  if (id == 1) return js_makeInt(100);
  if (id == 2) return js_makeInt(c->count);
  return JS_NOVALUE;
}
int CounterSet(js_Context*, js_Object*, void* priv, int id, js_Value v) {
  auto* c = static_cast<Counter*>(priv);
  if (!c || id != 2 || !js_isInt(v) || (js_intValue(v) & 1)) return 0;
  c->count = js_intValue(v);
  return 1;
}
void CounterMark(js_Object*, void* priv) {
  if (priv) js_mark(static_cast<Counter*>(priv)->label);
}
void CounterFinalize(js_Object*, void* priv) {
  if (priv) ++gFinalized;
}
js_Value CounterBump(js_Context*, const js_CallRecord* call) {
  auto* c = static_cast<Counter*>(js_getPrivate(call->thisv));
  if (!c) return JS_UNDEFINED;
  c->count += js_isInt(call->args[0]) ? js_intValue(call->args[0]) : 1;
  return js_makeInt(c->count);
}

const js_HostPropertySpec kCounterProperties[] = {
    {"size", 1, JS_PROP_READONLY}, {"count", 2, JS_PROP_PERMANENT}, {"note", 3, JS_PROP_PERMANENT}, {nullptr, 0, 0}};
const js_MethodSpec kCounterMethods[] = {{"bump", CounterBump, 1}, {nullptr, nullptr, 0}};
const js_HostClass kCounterClass = {"Counter",  kCounterProperties, kCounterMethods, nullptr,
                                    CounterGet, CounterSet,         CounterMark,     CounterFinalize};

class HostTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    gFinalized = 0;
    page_ = js_newContext(256);
    ASSERT_NE(page_, nullptr);
  }
  js_Value Atom(const char* name) { return js_atomizeName(page_, name); }
  js_Value Get(js_Object* o, const char* name) { return js_getNamedProperty(page_, o, name); }
  js_Object* Global() { return js_objectOf(page_->global); }
  // Calls a function value with the arguments.
  js_Value Call(js_Value f, std::initializer_list<js_Value> args, js_Value thisv) {
    js_ValueArray* a = args.size() ? js_newValueArray(static_cast<int>(args.size()), JS_UNDEFINED) : nullptr;
    int i = 0;
    for (js_Value v : args) js_valueArrayData(a)[i++] = v;
    return js_callFunction(page_, f, a, thisv, 1);
  }

  js_Context* page_ = nullptr;
};

TEST_F(HostTest, NativesGetTheirDeclaredArgumentsPaddedAndAllActualOnes) {
  js_NativeFunction* f = js_newNativeFunction(page_, Atom("rec"), Record, 3, 0);
  ASSERT_NE(f, nullptr);
  const js_Value fv = js_objectValue(&f->header);
  js_push(page_, fv);
  const js_Value self = js_objectValue(js_newObject(page_, JS_ATOM_Object, nullptr));
  js_push(page_, self);

  EXPECT_EQ(Call(fv, {js_makeInt(7)}, self), js_makeInt(1));
  EXPECT_EQ(gSeen.args[0], js_makeInt(7));
  EXPECT_EQ(gSeen.args[1], JS_UNDEFINED);
  EXPECT_EQ(gSeen.args[2], JS_UNDEFINED);
  EXPECT_EQ(gSeen.thisv, self);
  EXPECT_EQ(gSeen.callee, fv);
  EXPECT_EQ(gSeen.construct, 0);

  Call(fv,
       {js_makeInt(1), js_makeInt(2), js_makeInt(3), js_makeInt(4), js_makeInt(5), js_makeInt(6), js_makeInt(7),
        js_makeInt(8), js_makeInt(9)},
       JS_NULL);
  EXPECT_EQ(gSeen.argc, 9);
  EXPECT_EQ(gSeen.args[6], js_makeInt(7));
  EXPECT_EQ(gSeen.argv[8], js_makeInt(9));  // all actual arguments stay readable

  // "length" is the declared count and cannot be assigned; a value that is no function is not called
  EXPECT_EQ(js_getProperty(page_, fv, js_predefinedAtom(JS_ATOM_length)), js_makeInt(3));
  EXPECT_EQ(js_putProperty(page_, fv, js_predefinedAtom(JS_ATOM_length), js_makeInt(9)), 1);
  EXPECT_EQ(js_getProperty(page_, fv, js_predefinedAtom(JS_ATOM_length)), js_makeInt(3));
  EXPECT_EQ(js_protoOf(&f->header), js_standardPrototype(JS_ATOM_Function));
  EXPECT_EQ(Call(self, {}, self), JS_NOVALUE);
  EXPECT_EQ(Call(js_makeInt(1), {js_makeInt(2)}, self), JS_NOVALUE);
}

TEST_F(HostTest, ArgumentsSurviveACollectionInsideTheNative) {
  js_NativeFunction* f = js_newNativeFunction(page_, Atom("join"), CollectThenJoin, 1, 0);
  js_push(page_, js_objectValue(&f->header));
  js_Value r = Call(js_objectValue(&f->header), {js_newStringFromCString(page_, "xy", 0)}, JS_UNDEFINED);
  EXPECT_EQ(Text(r), "xyxy");
}

TEST_F(HostTest, ACallWithTheValueStackNearlyFullRaisesStackOverflow) {
  js_NativeFunction* f = js_newNativeFunction(page_, Atom("rec"), Record, 0, 0);
  js_push(page_, js_objectValue(&f->header));
  js_Value* top = page_->stackTop;
  while (js_stackFree(page_) > 9) js_push(page_, JS_NULL);
  EXPECT_EQ(Call(js_objectValue(&f->header), {js_makeInt(1), js_makeInt(2)}, JS_UNDEFINED), JS_UNDEFINED);
  ASSERT_TRUE(js_isObject(page_->exception));
  js_Object* error = js_objectOf(page_->exception);
  EXPECT_EQ(error->kind, JS_ATOM_Error);
  EXPECT_EQ(Text(js_getOwnProperty(error, js_predefinedAtom(JS_ATOM_message))), "stack overflow");
  page_->stackTop = top;
}

TEST_F(HostTest, TheSharedEnvironmentIsBuiltOnceAndEachContextHasItsOwnGlobal) {
  js_Object* shared = js_standardPrototype(JS_ATOM_global);
  js_Object* objectProto = js_standardPrototype(JS_ATOM_Object);
  js_Object* functionProto = js_standardPrototype(JS_ATOM_Function);
  ASSERT_NE(shared, nullptr);
  ASSERT_NE(objectProto, nullptr);
  ASSERT_NE(functionProto, nullptr);
  EXPECT_EQ(js_protoOf(objectProto), nullptr);
  EXPECT_EQ(js_protoOf(functionProto), objectProto);
  EXPECT_EQ(js_typeofAtomIndex(js_objectValue(functionProto)), JS_ATOM_function);
  EXPECT_EQ(js_protoOf(shared), objectProto);
  EXPECT_EQ(Global()->kind, JS_ATOM_global);
  EXPECT_EQ(js_protoOf(Global()), shared);

  js_Context* other = js_newContext(64);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other->global, page_->global);
  EXPECT_EQ(js_protoOf(js_objectOf(other->global)), shared);
  EXPECT_EQ(js_standardPrototype(JS_ATOM_Object), objectProto);

  // "undefined" and Object are found through the shared global; Object is bound read-only
  EXPECT_EQ(Get(Global(), "undefined"), JS_UNDEFINED);
  const js_Value objectCtor = Get(Global(), "Object");
  ASSERT_NE(js_nativeFunctionOf(objectCtor), nullptr);
  EXPECT_EQ(js_getProperty(page_, objectCtor, js_predefinedAtom(JS_ATOM_length)), js_makeInt(1));
  EXPECT_EQ(js_getProperty(page_, objectCtor, js_predefinedAtom(JS_ATOM_prototype)), js_objectValue(objectProto));
  EXPECT_EQ(Get(objectProto, "constructor"), objectCtor);
  EXPECT_EQ(js_setNamedProperty(page_, Global(), "Object", JS_NULL), 0);
  // the methods are natives that do not enumerate
  EXPECT_EQ(js_nextEnumKey(objectProto, JS_UNDEFINED), JS_UNDEFINED);
  EXPECT_NE(js_nativeFunctionOf(Get(objectProto, "hasOwnProperty")), nullptr);

  // a collection keeps everything reachable from the contexts and the standard prototypes
  js_gc();
  EXPECT_EQ(Get(Global(), "Object"), objectCtor);
  js_freeContext(other);
}

TEST_F(HostTest, ObjectConstructorAndPrototypeMethods) {
  const js_Value objectCtor = Get(Global(), "Object");
  js_push(page_, objectCtor);
  js_Object* objectProto = js_standardPrototype(JS_ATOM_Object);

  const js_Value plain = Call(objectCtor, {}, JS_UNDEFINED);
  ASSERT_TRUE(js_isObject(plain));
  js_push(page_, plain);
  EXPECT_EQ(js_protoOf(js_objectOf(plain)), objectProto);
  EXPECT_EQ(Text(Call(Get(objectProto, "toString"), {}, plain)), "[object Object]");
  EXPECT_EQ(Text(Call(Get(objectProto, "toLocaleString"), {}, page_->global)), "[object global]");
  EXPECT_EQ(Call(Get(objectProto, "valueOf"), {}, plain), plain);
  EXPECT_EQ(Text(js_toString(page_, plain)), "[object Object]");  // through the prototype chain

  // new Object("ab"): a String object with a permanent "length" 2
  js_Object* made = js_newObject(page_, JS_ATOM_Object, objectProto);
  js_push(page_, js_objectValue(made));
  js_NativeFunction* ctor = js_nativeFunctionOf(objectCtor);
  const js_Value ab = js_newStringFromCString(page_, "ab", 0);
  js_push(page_, ab);
  js_Value wrapped = js_callNative(page_, ctor, &ab, 1, js_objectValue(made), 1);
  EXPECT_EQ(wrapped, js_objectValue(made));
  EXPECT_EQ(made->kind, JS_ATOM_String);
  EXPECT_EQ(made->value, ab);
  EXPECT_EQ(Get(made, "length"), js_makeInt(2));
  EXPECT_EQ(js_deleteProperty(page_, made, js_predefinedAtom(JS_ATOM_length)), JS_FALSE);
  EXPECT_EQ(js_callNative(page_, ctor, &plain, 1, js_objectValue(made), 1), plain);  // an object argument wins

  // hasOwnProperty, propertyIsEnumerable and isPrototypeOf
  js_Object* child = js_newObject(page_, JS_ATOM_Object, js_objectOf(plain));
  js_push(page_, js_objectValue(child));
  js_defineNamedProperty(page_, child, "own", js_makeInt(1), 0);
  js_defineNamedProperty(page_, child, "hidden", js_makeInt(2), JS_PROP_DONTENUM);
  js_defineNamedProperty(page_, js_objectOf(plain), "inherited", js_makeInt(3), 0);
  const js_Value hasOwn = Get(objectProto, "hasOwnProperty"), enumerable = Get(objectProto, "propertyIsEnumerable");
  const js_Value c = js_objectValue(child);
  EXPECT_EQ(Call(hasOwn, {js_newStringFromCString(page_, "own", 0)}, c), JS_TRUE);
  EXPECT_EQ(Call(hasOwn, {js_newStringFromCString(page_, "hidden", 0)}, c), JS_TRUE);
  EXPECT_EQ(Call(hasOwn, {js_newStringFromCString(page_, "inherited", 0)}, c), JS_FALSE);
  EXPECT_EQ(Call(enumerable, {js_newStringFromCString(page_, "own", 0)}, c), JS_TRUE);
  EXPECT_EQ(Call(enumerable, {js_newStringFromCString(page_, "hidden", 0)}, c), JS_FALSE);
  const js_Value isProto = Get(objectProto, "isPrototypeOf");
  EXPECT_EQ(Call(isProto, {c}, plain), JS_TRUE);
  EXPECT_EQ(Call(isProto, {c}, js_objectValue(objectProto)), JS_TRUE);
  EXPECT_EQ(Call(isProto, {c}, c), JS_FALSE);  // not the object itself
  EXPECT_EQ(Call(isProto, {js_makeInt(1)}, plain), JS_FALSE);
  // a primitive this is wrapped first; undefined raises a TypeError
  EXPECT_EQ(Call(hasOwn, {js_makeInt(0)}, js_newStringFromCString(page_, "x", 0)), JS_FALSE);
  EXPECT_EQ(page_->exception, JS_UNDEFINED);
  Call(Get(objectProto, "toString"), {}, JS_UNDEFINED);
  EXPECT_TRUE(js_isObject(page_->exception));
  page_->exception = JS_UNDEFINED;
}

TEST_F(HostTest, MethodTablesInstallNonEnumerableNatives) {
  const js_MethodSpec table[] = {{"one", Record, 1}, {"two", Record, 2}, {"three", Record, 3}};
  js_Object* o = js_newObject(page_, JS_ATOM_Object, nullptr);
  js_push(page_, js_objectValue(o));
  js_defineMethods(page_, o, table, 2);
  EXPECT_EQ(js_getProperty(page_, Get(o, "two"), js_predefinedAtom(JS_ATOM_length)), js_makeInt(2));
  js_Property* e = js_findOwnEntry(o, Atom("one"));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->flags, JS_PROP_DONTENUM);
  EXPECT_EQ(js_nativeFunctionOf(e->value)->name, Atom("one"));
  EXPECT_EQ(js_nativeFunctionOf(e->value)->construct, 0);
  EXPECT_EQ(Get(o, "three"), JS_NOVALUE);  // beyond the count
}

TEST_F(HostTest, AToyHostClass) {
  js_Object* proto = js_initHostClass(page_, &kCounterClass);
  ASSERT_NE(proto, nullptr);
  js_push(page_, js_objectValue(proto));
  EXPECT_EQ(js_protoOf(proto), js_standardPrototype(JS_ATOM_Object));

  // the constructor: on the global object, no arguments, returns undefined, holds the prototype
  const js_Value ctor = Get(Global(), "Counter");
  js_NativeFunction* ctorFn = js_nativeFunctionOf(ctor);
  ASSERT_NE(ctorFn, nullptr);
  EXPECT_EQ(ctorFn->construct, 1);
  EXPECT_EQ(ctorFn->header.value, js_objectValue(proto));
  EXPECT_EQ(js_getProperty(page_, ctor, js_predefinedAtom(JS_ATOM_length)), js_makeInt(0));
  EXPECT_EQ(Call(ctor, {js_makeInt(1)}, JS_UNDEFINED), JS_UNDEFINED);

  Counter counter;
  counter.label = js_newStringFromCString(page_, "counter label", 0);
  js_Object* obj = js_newHostObject(page_, proto);
  ASSERT_NE(obj, nullptr);
  const js_Value v = js_objectValue(obj);
  js_push(page_, v);
  js_setPrivate(v, &counter);
  EXPECT_EQ(js_getPrivate(v), &counter);
  EXPECT_EQ(js_getPrivate(js_objectValue(js_standardPrototype(JS_ATOM_Object))), nullptr);
  EXPECT_EQ(js_getPrivate(js_makeInt(1)), nullptr);
  js_setPrivate(js_makeInt(1), &counter);  // ignored
  EXPECT_EQ(js_isInstance(v, proto), 1);
  EXPECT_EQ(js_isInstance(v, js_standardPrototype(JS_ATOM_Object)), 1);
  EXPECT_EQ(js_isInstance(js_objectValue(proto), proto), 1);
  EXPECT_EQ(js_isInstance(js_objectValue(js_standardPrototype(JS_ATOM_Object)), proto), 0);
  EXPECT_EQ(js_isInstance(js_makeInt(1), proto), 0);
  EXPECT_EQ(js_getPrototype(obj), proto);

  // host properties by id; a read-only one keeps its value without an exception
  EXPECT_EQ(js_hostPropertyId(obj, Atom("size")), 1);
  EXPECT_EQ(js_hostPropertyId(obj, Atom("bump")), -1);  // a method name has no host id
  EXPECT_EQ(Get(obj, "size"), js_makeInt(100));
  EXPECT_EQ(js_setNamedProperty(page_, obj, "size", js_makeInt(5)), 0);
  EXPECT_EQ(Get(obj, "size"), js_makeInt(100));
  EXPECT_EQ(page_->exception, JS_UNDEFINED);
  EXPECT_EQ(js_findOwnEntry(obj, Atom("size")), nullptr);

  // a writable one: the hook takes even numbers
  EXPECT_EQ(js_setNamedProperty(page_, obj, "count", js_makeInt(4)), 1);
  EXPECT_EQ(counter.count, 4);
  EXPECT_EQ(Get(obj, "count"), js_makeInt(4));
  // the hook declines 7: an own property on the instance, while reads still ask the hook first
  EXPECT_EQ(js_setNamedProperty(page_, obj, "count", js_makeInt(7)), 1);
  EXPECT_EQ(counter.count, 4);
  EXPECT_NE(js_findOwnEntry(obj, Atom("count")), nullptr);
  EXPECT_EQ(Get(obj, "count"), js_makeInt(4));
  counter.count = 6;
  EXPECT_EQ(Get(obj, "count"), js_makeInt(6));
  // a host property the getter declines answers from the instance, then from the prototype
  EXPECT_EQ(Get(obj, "note"), JS_UNDEFINED);
  EXPECT_EQ(js_setNamedProperty(page_, obj, "note", js_makeInt(3)), 1);
  EXPECT_EQ(Get(obj, "note"), js_makeInt(3));
  // plain properties of an instance
  EXPECT_EQ(js_setNamedProperty(page_, obj, "extra", JS_TRUE), 1);
  EXPECT_EQ(Get(obj, "extra"), JS_TRUE);

  // the method resolves to the native on the prototype and reaches the private data
  const js_Value bump = Get(obj, "bump");
  ASSERT_NE(js_nativeFunctionOf(bump), nullptr);
  EXPECT_EQ(js_findOwnEntry(proto, Atom("bump"))->flags, 0);
  EXPECT_EQ(js_getProperty(page_, bump, js_predefinedAtom(JS_ATOM_length)), js_makeInt(1));
  EXPECT_EQ(Call(bump, {js_makeInt(10)}, v), js_makeInt(16));
  EXPECT_EQ(Call(bump, {}, js_objectValue(Global())), JS_UNDEFINED);  // wrong receiver: no private data

  // the class's mark keeps the private data's values; its finalize runs when the instance goes
  js_gc();
  EXPECT_EQ(Text(counter.label), "counter label");
  EXPECT_EQ(gFinalized, 0);
  js_pop(page_);  // the instance
  js_gc();
  EXPECT_EQ(gFinalized, 1);
}

TEST_F(HostTest, HandlersAreCalledWithTheirArgumentsAndTextHandlersAreCompiled) {
  js_NativeFunction* f = js_newNativeFunction(page_, Atom("h"), Record, 2, 0);
  const js_Value fv = js_objectValue(&f->header);
  js_push(page_, fv);
  const js_Value args[] = {js_makeInt(1), js_makeInt(2), js_makeInt(3)};
  EXPECT_EQ(js_callHandler(page_, fv, 3, args, page_->global), js_makeInt(3));
  EXPECT_EQ(gSeen.args[1], js_makeInt(2));
  EXPECT_EQ(gSeen.thisv, page_->global);

  // text is a function body: it runs with the handler's this, and its result is what it returns
  const js_Value text = js_newStringFromCString(page_, "x = 1; return this.x + 1", 0);
  js_push(page_, text);
  EXPECT_EQ(js_callHandler(page_, text, 0, nullptr, page_->global), js_makeInt(2));
  EXPECT_EQ(page_->exception, JS_UNDEFINED);
  EXPECT_EQ(js_getProperty(page_, page_->global, Atom("x")), js_makeInt(1));

  const js_Value bad = js_newStringFromCString(page_, "x = )", 0);
  js_push(page_, bad);
  EXPECT_EQ(js_callHandler(page_, bad, 0, nullptr, page_->global), JS_UNDEFINED);
  ASSERT_TRUE(js_isObject(page_->exception));
  EXPECT_EQ(js_objectOf(page_->exception)->kind, JS_ATOM_Error);
  EXPECT_EQ(Text(js_getProperty(page_, page_->exception, Atom("message"))), "expect expression");
  page_->exception = JS_UNDEFINED;
}

}  // namespace
