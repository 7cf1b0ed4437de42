# The processor's run sequence and the zelkor program.
