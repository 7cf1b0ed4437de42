# zelkor AREAMGR and NOTIFY end to end: requests, replies, notify messages, stored
# netmail requests and crashmail reading our replies.
zk_test(areamgr_e2e_test SOURCES areamgr_e2e_test.cc DEPS zk_e2e_support zk_db zk_fido NEEDS_PROGRAMS)
# The area-manager box of the status screen in tmux.
zk_test(areamgr_screen_test SOURCES areamgr_screen_test.cc
  DEPS zk_e2e_screen zk_core NEEDS_PROGRAMS)
