# pipeline benchmarks.
