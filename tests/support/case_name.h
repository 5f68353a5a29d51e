// Names parameterised tests after the `name` field of their case tables.
#pragma once
#include <gtest/gtest.h>

#include <string>

namespace lockstep::testing {

struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& tested) const {
    return tested.param.name;
  }
};

}  // namespace lockstep::testing
