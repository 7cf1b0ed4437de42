// zkutil: the maintenance program (util/zkutil.h).
#include "util/zkutil.h"

int main(int argc, char** argv) { return zk::RunZkUtil(argc, argv); }
