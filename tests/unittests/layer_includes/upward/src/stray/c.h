// A folder no layer claims: refused.
