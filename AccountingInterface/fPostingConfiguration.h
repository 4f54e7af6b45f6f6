#pragma once

#include "Source/security/UfrmQuorvelForm.h"

class QLineEdit;
class QPushButton;

// "Posting Configuration Selection": which posting configuration file the installation uses.
class TfrmPostingConfiguration : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmPostingConfiguration(QWidget* AOwner = nullptr);

    void Browse();
    // The editor on the named file, or on a new configuration (with a warning when the named
    // file does not exist).
    void OpenEditor();

    QLineEdit* edtPostingConfigurationPath;
    QPushButton *btnBrowse, *btnOK, *btnCancel, *btnEditor;
};

// Shows the chooser; on OK stores its file name as the installation's configuration.
TModalResult ShowPostingConfigurationChooser();
