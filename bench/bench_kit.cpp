// The timing kit's runner and the bench programs' main.
//   <program> [--tsv] [--reps N] [--batch-ms T] [--list] [word...]
// runs the cases whose names contain any of the words (all without words).
// --tsv prints tab-separated rows (row, module ns, plain ns, ratio) for
// bench/run-bench to join across the two builds.

#include "bench/bench_kit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace bench {
namespace {

struct Case {
  const char* name;
  void (*body)(Run&);
};

std::vector<Case>& cases() {
  static std::vector<Case> all;
  return all;
}

// Short batches, many reps: on a busy machine a batch that the scheduler
// interrupts is one of few, and the median passes over it.
double g_batch_seconds = 0.00025;
int g_repetitions = 0;  // 0: each case's own

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? NAN : v[v.size() / 2];
}

// Calls per batch so that one batch lasts at least the batch time, well
// above the clock's grain (0.1 us under Wine).
uint32_t callsPerBatch(const Run::Batch& batch) {
  uint32_t calls = 1;
  for (;;) {
    const double t = batch(calls);
    if (t >= g_batch_seconds || calls >= (1u << 24)) return calls;
    const double want = t > 0 ? calls * (1.2 * g_batch_seconds / t) : 16.0 * calls;
    calls = static_cast<uint32_t>(std::min(want, 16.0 * calls)) + 1;
  }
}

void printRow(bool tsv, const std::string& row, double module_ns, double plain_ns, double ratio) {
  if (tsv) {
    std::printf("%s\t%.4g\t", row.c_str(), module_ns);
    if (std::isnan(plain_ns)) std::printf("-\t-\n"); else std::printf("%.4g\t%.3f\n", plain_ns, ratio);
  } else {
    std::printf("%-56s %12.4g", row.c_str(), module_ns);
    if (std::isnan(plain_ns)) std::printf(" %12s %7s\n", "-", "-"); else std::printf(" %12.4g %7.3f\n", plain_ns, ratio);
  }
  std::fflush(stdout);
}

}  // namespace

Registration::Registration(const char* name, void (*body)(Run&)) { cases().push_back({name, body}); }

double Run::now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string Run::rowName(const std::string& label) const {
  return label.empty() ? case_name : case_name + ", " + label;
}

void Run::fail(const std::string& why, const std::string& label) {
  ++failures;
  if (tsv) std::printf("%s\tfailed: %s\t-\t-\n", rowName(label).c_str(), why.c_str());
  else std::printf("%-56s failed: %s\n", rowName(label).c_str(), why.c_str());
  std::fflush(stdout);
}

void Run::timeBatches(const std::string& label, double samples, const Batch& module, const Batch& plain) {
  const int reps = g_repetitions > 0 ? g_repetitions : std::max(1, repetitions);
  const uint32_t module_calls = callsPerBatch(module);
  const uint32_t plain_calls = plain ? callsPerBatch(plain) : 0;
  std::vector<double> module_ns, plain_ns, ratios;
  for (int r = 0; r < reps; ++r) {
    double m = 0, p = 0;
    // Each rep starts with the other side, so drift slows both alike.
    for (int side = 0; side < 2; ++side) {
      if ((side + r) % 2 == 0) m = module(module_calls) * 1e9 / (module_calls * samples);
      else if (plain) p = plain(plain_calls) * 1e9 / (plain_calls * samples);
    }
    module_ns.push_back(m);
    if (plain) {
      plain_ns.push_back(p);
      ratios.push_back(p / m);
    }
  }
  printRow(tsv, rowName(label), median(module_ns), median(plain_ns), median(ratios));
}

}  // namespace bench

int main(int argc, char** argv) {
  bool tsv = false, list = false;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--tsv")) tsv = true;
    else if (!std::strcmp(argv[i], "--list")) list = true;
    else if (!std::strcmp(argv[i], "--reps") && i + 1 < argc) bench::g_repetitions = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--batch-ms") && i + 1 < argc) bench::g_batch_seconds = std::atof(argv[++i]) / 1000;
    else words.push_back(argv[i]);
  }
  if (!tsv && !list) std::printf("%-56s %12s %12s %7s\n", "ns per sample", "module", "reference", "ratio");
  int failures = 0;
  for (const bench::Case& c : bench::cases()) {
    const std::string name = c.name;
    if (!words.empty() && std::none_of(words.begin(), words.end(),
                                       [&](const std::string& w) { return name.find(w) != std::string::npos; }))
      continue;
    if (list) {
      std::printf("%s\n", c.name);
      continue;
    }
    bench::Run run;
    run.case_name = name;
    run.tsv = tsv;
    c.body(run);
    failures += run.failures;
  }
  return failures == 0 ? 0 : 1;
}
