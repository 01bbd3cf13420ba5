// Included from above only.
