# db end-to-end tests.
