"""A vandrel game that raises after a few frames, for the crash-screen test."""
import json
import sys

import vandrel as vd

v = vd.Vandrel()
v.open(320, 240, "vandrel-e2e-crash")
for frame in range(3):
    v.clear("dark_green")
    v.update()
print(json.dumps({"ready": True, "raising": True}), flush=True)
v.fill_circle(160, 120, "big", "red")
print(json.dumps({"after": True}), flush=True)  # never reached
sys.exit(0)
