#pragma once
// Amplitude spectrum of a real signal of any length whose factors are small
// primes (88200 = 2^3 3^2 5^2 7^2 holds one second and a half of 44.1 kHz
// with 1234.5 Hz on a bin): mixed-radix decimation in time.

#include <cmath>
#include <complex>
#include <vector>

namespace osc_test {

using Complex = std::complex<double>;

inline void mixedRadixFft(const Complex* in, int n, int stride, Complex* out) {
  if (n == 1) {
    out[0] = in[0];
    return;
  }
  int p = 2;
  while (n % p != 0) ++p;
  const int m = n / p;
  for (int r = 0; r < p; ++r) mixedRadixFft(in + r * stride, m, stride * p, out + r * m);
  std::vector<Complex> sub(out, out + n);
  const double turn = -2.0 * 3.14159265358979323846 / n;
  for (int k = 0; k < m; ++k) {
    for (int q = 0; q < p; ++q) {
      const int bin = k + q * m;
      Complex sum = 0;
      for (int r = 0; r < p; ++r) sum += sub[r * m + k] * std::polar(1.0, turn * ((static_cast<long long>(bin) * r) % n));
      out[bin] = sum;
    }
  }
}

// |X[b]| scaled so a sine of amplitude A on bin b reads A; bins 0..n/2.
inline std::vector<double> amplitudeSpectrum(const std::vector<float>& x) {
  const int n = static_cast<int>(x.size());
  std::vector<Complex> in(x.begin(), x.end()), out(x.size());
  mixedRadixFft(in.data(), n, 1, out.data());
  std::vector<double> a(static_cast<size_t>(n / 2 + 1));
  for (int b = 0; b <= n / 2; ++b) a[b] = std::abs(out[b]) * (b == 0 || 2 * b == n ? 1.0 : 2.0) / n;
  return a;
}

// Seven-term Blackman-Harris window: sidelobes below -180 dB, main lobe
// within kMainLobeBins of the centre.
constexpr int kMainLobeBins = 8;
inline std::vector<float> withBlackmanHarris7(std::vector<float> x) {
  constexpr double c[] = {0.27105140069342, -0.43329793923448, 0.21812299954311, -0.06592544638803,
                          0.01081174209837, -0.00077658482522, 0.00001388721735};
  const double n = static_cast<double>(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    double w = 0;
    for (int k = 0; k < 7; ++k) w += c[k] * std::cos(2 * 3.14159265358979323846 * k * i / n);
    x[i] = static_cast<float>(x[i] * w);
  }
  return x;
}

}  // namespace osc_test
