# screen end-to-end tests.
