#pragma once
// A main window inside the test process over a portable settings folder of the test, for the
// tests that open documents into it: settings written before the window is made, files made in
// a folder of the test, and every question answered by a script and recorded.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/MainForm.h"
#include "app/SettingsFolder.h"
#include "app/ShellGlobals.h"
#include "platform/Application.h"
#include "platform/FileUtils.h"

class DocumentWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = Dir.Path() + L"\\Settings";
    ASSERT_TRUE(ForceDirectories(Folder));
    OverrideSettingsFolder(Folder);
    Previous = SetPromptAnswerer([this](const TPromptRequest& R) {
      Asked.push_back(R);
      return Answer ? Answer(R) : mrOk;
    });
  }
  void TearDown() override {
    delete Form;
    SetPromptAnswerer(Previous);
    SetUseUserSettingsFolder(true);
  }
  // The settings file as UTF-16 (how the program keeps it) from plain text.
  void WriteSettings(const std::wstring& Text) {
    ASSERT_TRUE(testsupport::WriteBytes(Folder + L"\\Fenwix.ini", "\xFF\xFE" + testsupport::Utf16LE(Text)));
  }
  TMainForm& Create() {
    Form = new TMainForm(Application);
    return *Form;
  }
  // A file of the test with exactly these bytes; its full path.
  std::wstring MakeFile(const std::wstring& Name, const std::string& Bytes) {
    const std::wstring path = Dir.File(Name);
    EXPECT_TRUE(testsupport::WriteBytes(path, Bytes)) << "cannot write the fixture";
    return path;
  }

  testsupport::TempDir Dir;
  std::wstring Folder;
  TMainForm* Form = nullptr;
  std::vector<TPromptRequest> Asked;
  std::function<TModalResult(const TPromptRequest&)> Answer;  // unset: OK
  TPromptAnswerer Previous;
};
