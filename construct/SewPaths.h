// Building a mesh between two paths.
#pragma once

// Read-out of where the ends of the selected paths meet.
int SewPathesNew();
