# The processor's run sequence and the zelkor program.
zk_library(zk_processor SOURCES processor.cc command_line.cc program_run.cc areamgr_run.cc
  DEPS zk_pipeline zk_areamgr zk_wildcat_files zk_db zk_status_screen zk_run_state zk_core)
zk_program(zelkor SOURCES zelkor_main.cc DEPS zk_processor)
zk_test(processor_test SOURCES command_line_test.cc DEPS zk_processor)
