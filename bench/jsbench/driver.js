// Runs every registered suite a fixed number of times, with no clock: the time is taken from outside,
// so every shell does the same work. jsbenchRounds is set by make-inputs.sh before this file.
(function() {
  var suites = BenchmarkSuite.suites;
  for (var s = 0; s < suites.length; s++) {
    var benchmarks = suites[s].benchmarks;
    BenchmarkSuite.ResetRNG();
    for (var b = 0; b < benchmarks.length; b++) {
      var benchmark = benchmarks[b];
      benchmark.Setup();
      for (var i = 0; i < jsbenchRounds; i++) benchmark.run();
      benchmark.TearDown();
      print(suites[s].name + '/' + benchmark.name + ' ' + jsbenchRounds);
    }
  }
})();
