// A window's design as data: the form's properties and each control's, in
// pixels at 96 dots per inch.
#pragma once

#include <string>

enum TFormBorderStyle { bsSizeable, bsDialog };
enum TEditBorderStyle { bsSingle, bsNone };
enum TFormStyle { fsNormal, fsStayOnTop };
enum TPosition { poDesigned, poScreenCenter };
enum TColor { clBtnFace, clWindow, clWindowText };

struct TFontDesign {
    std::string Name;
    int Height = 0; // negative: the character height in pixels
    TColor Color = clWindowText;
};

struct TFormDesign {
    std::string Caption;
    TFormBorderStyle BorderStyle = bsSizeable;
    TFormStyle FormStyle = fsNormal;
    TPosition Position = poDesigned;
    int Left = 0;
    int Top = 0;
    int ClientWidth = 0;
    int ClientHeight = 0;
    TColor Color = clBtnFace;
    TFontDesign Font;
};

struct TControlDesign {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    std::string Text; // a button's caption, an edit's text
    int TabOrder = 0;
    bool Default = false;                    // buttons
    TEditBorderStyle BorderStyle = bsSingle; // edits
    bool ReadOnly = false;                   // edits
    bool ParentFont = true;
    TFontDesign Font; // when ParentFont is false
};
