# The database layer over isam/ (library zk_db).
