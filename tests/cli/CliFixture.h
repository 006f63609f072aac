#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "RunCli.h"
#include "support/TempFolder.h"

namespace tarvelin::test {

// A test that runs tarvelin-cli in a folder of its own.
class CliInFolder : public ::testing::Test {
  protected:
    CliResult Run(std::vector<std::string> args, std::string input = "") {
        CliRun run;
        run.args = std::move(args);
        run.input = std::move(input);
        return RunCli(run, dir.Path());
    }
    TempFolder dir;
};

}  // namespace tarvelin::test
