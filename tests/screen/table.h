// Names for the rows of a table-driven test: the row's name with every
// character that gtest does not take turned into '_'.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

template <typename Row>
std::string RowName(const testing::TestParamInfo<Row>& info) {
  std::string name;
  for (char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}
