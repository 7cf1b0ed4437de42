# pipeline end-to-end tests.
