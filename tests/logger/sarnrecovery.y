/* A grammar with an error rule, for the logger parser's recovery: lines of a number and a line end, a bad line
   resumed at its line end. Only its tables are used. */
%expect 0
%token NUM 257 CR 258
%start lines
%%
lines: %empty ;
lines: lines line ;
line: NUM CR ;
line: error CR ;
