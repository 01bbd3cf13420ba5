// Included from above.
