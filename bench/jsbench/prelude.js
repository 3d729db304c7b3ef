// Gives every shell the same "print" (node has only console.log) and, where a shell keeps to the
// third edition of the language, the two later library calls the programs make: Date.now for the
// latency samples and Object.defineProperty for one helper method that is set on a prototype.
if (typeof print == 'undefined') {
  print = function(s) { console.log(String(s)); };
}
if (!Date.now) {
  Date.now = function() { return new Date().getTime(); };
}
if (!Object.defineProperty) {
  Object.defineProperty = function(object, name, descriptor) { object[name] = descriptor.value; };
}
