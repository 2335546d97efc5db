#pragma once
// The settings dialog's test seam: a script gets the filled form in place of
// the modal loop, for as long as the guard lives.

#include "console/Cfg.h"
#include "ui_Cfg.h"

#include <functional>

// What a test does with the filled form; the dialog's result is what the form
// holds afterwards (OK sets it, a refused OK leaves it open, at 0).
using Script = std::function<void(TCfgForm &)>;

class SeamGuard {
public:
    explicit SeamGuard(Script script, int *opened = nullptr) {
        TCfgForm::SetShowModalForTesting([script, opened](TCfgForm &f) {
            if (opened)
                ++*opened;
            script(f);
            return f.result();
        });
    }
    ~SeamGuard() { TCfgForm::SetShowModalForTesting(nullptr); }
};

inline void ClickOk(TCfgForm &f) { f.ui->Btn_OK->click(); }
