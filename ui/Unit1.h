// The protocol switch window: shows the upgrade protocol that the host's
// configuration file holds and, after a confirmation, switches it.
#pragma once

#include "platform/desktop/Forms.h"

#include <string>

class TFormChangeProtocol : public TForm {
public:
    TFormChangeProtocol();

    TButton* Button1;
    TEdit* Edit1;
    TEdit* Edit2;
    void FormCreate(TObject* Sender);
    void Button1Click(TObject* Sender);

private:
    void ReadProtocol(std::string& Value);
    void ShowProtocol(const std::string& Value);
    void ChangeProtocol(const std::string& Target);
};

extern TFormChangeProtocol* FormChangeProtocol;
