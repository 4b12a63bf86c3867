/*
 * Checks the component tool's commands that fixtures rely on: the ID, building a structure field,
 * sealing and unsealing it, reading a field back, and the failure exit code with usage text. Each
 * command prints its result followed by a newline.
 */
#include "tools/GenCommand.h"

#include <gtest/gtest.h>

#include <sstream>

#include "fixtures/TestMachine.h"
#include "support/FixedFacts.h"

namespace velmora {
namespace {

class GenCommandTest : public ::testing::Test {
 protected:
  // Only out_ is cleared, so err_ keeps collecting text from every earlier failing call.
  int Run(const std::vector<std::string>& arguments) {
    out_.str("");
    return GenCommand(component_).Run(arguments, out_, err_);
  }

  testing::TestMachine machine_;
  FixedFacts facts_;
  GenComponent component_{GenComponent::Edition::Products, machine_.Registry(), facts_,
                          machine_.Root()};
  std::ostringstream out_;
  std::ostringstream err_;
};

// What fixtures need: the ID, a sealed structure string and its fields.
TEST_F(GenCommandTest, ProducesAndReadsTheComponentsValues) {
  EXPECT_EQ(Run({"id"}), 0);
  EXPECT_EQ(out_.str().size(), 10u);
  EXPECT_EQ(Run({"field", "", "HTTPSVR", "http://kr.example/"}), 0);
  // Drops the trailing newline so the structure can be passed back as an argument.
  const std::string structure = out_.str().substr(0, out_.str().size() - 1);
  EXPECT_EQ(structure, "HTTPSVR:18:http://kr.example/;");
  EXPECT_EQ(Run({"encrypt", structure}), 0);
  const std::string sealed = out_.str().substr(0, out_.str().size() - 1);
  EXPECT_EQ(Run({"decrypt", sealed}), 0);
  EXPECT_EQ(out_.str(), structure + "\n");
  EXPECT_EQ(Run({"field", structure, "HTTPSVR"}), 0);
  EXPECT_EQ(out_.str(), "http://kr.example/\n");
  // A string that does not unseal gives exit code 1.
  EXPECT_EQ(Run({"decrypt", "Zm9v"}), 1);
  EXPECT_EQ(Run({"unbekannt"}), 1);
  EXPECT_NE(err_.str().find("Usage: gen id"), std::string::npos);
}

}  // namespace
}  // namespace velmora
