// Included from its own layer.
