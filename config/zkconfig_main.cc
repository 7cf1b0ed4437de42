// zkconfig: the configuration editor (config/zkconfig.h).
#include "config/zkconfig.h"

int main(int argc, char** argv) { return zk::RunZkConfig(argc, argv); }
