// Carries the precompiled header of its kind.
