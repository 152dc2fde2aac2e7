// Precompiled for every headless test program: the window-free set and the test framework.
#pragma once
#include "../../cmake/pch_base.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>
