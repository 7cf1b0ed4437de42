# Message base, user conference file, file databases and quick index (library zk_wildcat).
