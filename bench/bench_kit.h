#pragma once
// The timing kit every bench program uses, on the Linux and the Windows
// build alike. A case times one call of a module beside one call of the
// plain loop it is measured against, in the same process, alternating the
// two rep by rep, and reports the medians in ns per sample and the ratio
// module speed / plain speed (below 1 the module is slower).
//
// Adding a case, in any bench .cpp:
//
//   ZQ_BENCH_CASE("biquad LPF A") {
//     BiquadRig rig(kLpfA, 256);               // set-up is not timed
//     PlainLpfA plain(256);
//     if (!rig.loaded()) return run.fail("library did not load");
//     run.time("block 256", 256, [&] { rig.processBlock(); }, [&] { plain.block(); });
//   }
//
// run.time(label, samples per call, module call, plain call) prints one
// row, "<case>, <label>"; a case may time several rows (block sizes, say).
// Leave the label out for a row named by the case alone, and the plain
// call out to time the module by itself. bench::keep(pointer) keeps a
// plain loop's stores from being optimised away. Speeds are printed,
// never asserted.

#include <cstdint>
#include <functional>
#include <string>

namespace bench {

// Tells the compiler the memory behind p is read here.
inline void keep(const void* p) { __asm__ volatile("" : : "r"(p) : "memory"); }

class Run {
 public:
  // Seconds that `calls` calls of one side take.
  using Batch = std::function<double(uint32_t calls)>;

  template <class Module, class Plain>
  void time(const std::string& label, double samples, Module&& module, Plain&& plain) {
    timeBatches(label, samples, batchOf(module), batchOf(plain));
  }
  template <class Module>
  void time(const std::string& label, double samples, Module&& module) {
    timeBatches(label, samples, batchOf(module), Batch());
  }
  template <class Module, class Plain>
  void time(double samples, Module&& module, Plain&& plain) {
    time(std::string(), samples, module, plain);
  }
  template <class Module>
  void time(double samples, Module&& module) {
    time(std::string(), samples, module);
  }

  // A row that could not be measured, with the reason.
  void fail(const std::string& why, const std::string& label = std::string());

  // Repetitions of the pair (odd, so the median is one of them); a case
  // whose calls are long may lower it before timing.
  int repetitions = 51;

  // Internal: set up by the runner.
  std::string case_name;
  bool tsv = false;
  int failures = 0;

 private:
  template <class F>
  static Batch batchOf(F& f) {
    return [&f](uint32_t calls) {
      const double start = now();
      for (uint32_t i = 0; i < calls; ++i) f();
      return now() - start;
    };
  }
  static double now();
  void timeBatches(const std::string& label, double samples, const Batch& module, const Batch& plain);
  std::string rowName(const std::string& label) const;
};

struct Registration {
  Registration(const char* name, void (*body)(Run&));
};

}  // namespace bench

#define ZQ_BENCH_JOIN2(a, b) a##b
#define ZQ_BENCH_JOIN(a, b) ZQ_BENCH_JOIN2(a, b)
#define ZQ_BENCH_CASE_AT(name, fn)                                         \
  static void fn(::bench::Run& run);                                       \
  static const ::bench::Registration ZQ_BENCH_JOIN(fn, _registration){name, fn}; \
  static void fn([[maybe_unused]] ::bench::Run& run)
#define ZQ_BENCH_CASE(name) ZQ_BENCH_CASE_AT(name, ZQ_BENCH_JOIN(zq_bench_case_, __LINE__))
