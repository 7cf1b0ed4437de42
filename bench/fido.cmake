# fido benchmarks.
