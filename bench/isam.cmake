# isam benchmarks.
