#pragma once

// Connects the user interface to the layers below it: the base library's messages go through the
// program's message box, the macro player asked for at start-up is installed and started, the data
// layer's long treatments run behind the wait window, the web-service engine's connection problems go
// through the connection-problem window, and the forms created on demand are freed when
// the main loop ends. The program's main calls it once, after creating the application object and
// before the first window.
void InitialiserInterface();
