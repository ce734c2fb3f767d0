// GCC traces floating-point comparisons too; libFuzzer has no use for them and does not
// define the hooks, so they do nothing here.
extern "C" {
void __sanitizer_cov_trace_cmpf(float, float) {}
void __sanitizer_cov_trace_cmpd(double, double) {}
}
