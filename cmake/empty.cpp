// Stands in for a library folder that has no unit yet.
