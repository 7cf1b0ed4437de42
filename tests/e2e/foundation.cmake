# foundation end-to-end tests.
