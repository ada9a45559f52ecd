#pragma once

class QWidget;

// The application's main form: the window the program names as its main one when it creates it
// (nullptr until then, and again once that window is gone).
QWidget *FormePrincipale();
void DefinirFormePrincipale(QWidget *Form);
