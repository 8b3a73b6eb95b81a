#include <gtest/gtest.h>

#include "emmet/Emmet.h"
