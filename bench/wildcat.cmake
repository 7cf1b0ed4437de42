# wildcat benchmarks.
