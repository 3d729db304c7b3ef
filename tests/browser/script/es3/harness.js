// Loaded before each conformance test. A failed check prints a line the runner looks for and then
// throws, so that a test that must throw cannot pass by failing a check.
function $ERROR(message) {
  print("ES3 FAIL: " + message);
  throw new Error("conformance check failed: " + message);
}

function $FAIL(message) {
  $ERROR(message);
}

function $PRINT(message) {
  print(message);
}

// The runner loads the named helper files before the test; the call itself does nothing.
function $INCLUDE(name) {
}
