#pragma once

#include <QString>

#include <exception>

class QWidget;
class TQuorvelButton;

// What the list and batch screens share: a command's error reaches the user in a message box
// and the window stays as it was; their secured buttons.
void ShowCommandError(const std::exception& AError);

template <class F>
void RunCommand(F ACommand)
{
    try {
        ACommand();
    } catch (const std::exception& e) {
        ShowCommandError(e);
    }
}

// A secured button of AParent with its caption and component name.
TQuorvelButton* NewCommandButton(QWidget* AParent, const char* ACaption, const char* AName);
