# wildcat end-to-end tests.
