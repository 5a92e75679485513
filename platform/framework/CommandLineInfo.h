#pragma once
// The command line as the framework reads it: the program takes no file names or options,
// so every start asks for a new document.

class CCommandLineInfo {
 public:
  enum { FileNew, FileNothing };
  int m_nShellCommand = FileNew;
};
