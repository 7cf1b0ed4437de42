# fido end-to-end tests.
